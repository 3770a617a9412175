// The result type: a value or a failure, never both, and the failure's facts as given.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/result/result.h"

namespace {

using olvenar::Failure;
using olvenar::FailureKind;
using olvenar::Result;

// Returns half of an even n as text. An odd n becomes a System failure with subject "n", message
// "odd" and n as its size, so halve(7) carries 7.
Result<std::string> halve(int n)
{
    if (n % 2 != 0)
        return Failure{FailureKind::System, "n", "odd", n, -1};
    return std::to_string(n / 2);
}

TEST(Result, HoldsAValueOrAFailure)
{
    const Result<std::string> half = halve(8);
    ASSERT_TRUE(half.ok());
    EXPECT_EQ(*half, "4");
    EXPECT_EQ(half->size(), 1u);

    const Result<std::string> odd = halve(7);
    // Testing the result itself uses its conversion to bool, which is false for a failure.
    ASSERT_FALSE(odd);
    EXPECT_EQ(odd.failure().kind, FailureKind::System);
    EXPECT_EQ(odd.failure().subject, "n");
    EXPECT_EQ(odd.failure().systemMessage, "odd");
    EXPECT_EQ(odd.failure().size, 7);
}

TEST(Result, MovesAValueThatCannotBeCopiedOut)
{
    Result<std::unique_ptr<int>> held(std::make_unique<int>(5));
    // value() is taken from an rvalue result, so a move-only unique_ptr can leave it; held is not
    // read afterwards.
    const std::unique_ptr<int> taken = std::move(held).value();
    EXPECT_EQ(*taken, 5);
}

TEST(Result, VoidIsSuccessUnlessGivenAFailure)
{
    const Result<void> done;
    EXPECT_TRUE(done.ok());
    const Result<void> refused(Failure{FailureKind::NotFound, "/gone", "", -1, -1});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure().subject, "/gone");
}

} // namespace
