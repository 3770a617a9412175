#pragma once

#include <QtGlobal>

// The most bytes of text the tool loads into one of its text areas, whether from a file or
// from a command's output: as much as fits in half of the memory that the machine has
// available right now, counting what a text needs beside its bytes (its index). Past it the
// tool refuses to load a text, before reading it where its size is known, rather than run out
// of memory; on a machine with a few gigabytes free a text of a gigabyte is well inside it.
qint64 largestLoadableText();

// The most bytes of a text file that the tool maps rather than reads (see KeptFileMap): the
// system's file cache holds its bytes, so only its index costs the process memory of its own,
// within the same half of what is available; and the whole of it must fit in what a limit on
// the process's address space leaves. Never less than largestLoadableText().
qint64 largestMappableText();

// The memory that the system says is available to programs now, in bytes, no more than a limit
// on the process's own memory leaves it; -1 when the system says nothing (platform specific).
qint64 availableMemoryBytes();

// The same, but counting file cache not yet written to the disk as used, as it is until the
// disk has it: what memory about to be taken (an index, a copy) may take now.
qint64 memoryFreeNowBytes();

// What a limit on the process's address space (`ulimit -v`) leaves for new mappings, in bytes;
// -1 without such a limit (platform specific).
qint64 addressSpaceLeftBytes();
