#pragma once

namespace olvenar_test {

// Ends the test program, saying what still waits, if it is not let go within `seconds`: a
// test of a fault that held a thread up for ever would otherwise hold the test run up too.
class Watchdog
{
public:
    Watchdog(const char *what, int seconds = 5);
    ~Watchdog();

private:
    struct State;
    State *m_state;
};

} // namespace olvenar_test
