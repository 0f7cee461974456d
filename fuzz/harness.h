// The in-process run of one compilation per fuzz input, shared by the fuzz
// targets of both compilers. The harness works in a private temporary folder
// with gen/ and gen_qbe/, so that every input goes the whole way: source,
// listing, symbol dump and output file. Standard output goes to /dev/null.
#pragma once

#include <cstddef>
#include <cstdint>

#include "drivers/run.h"

namespace Fuzz {

/// Once per process: the private folder, standard output to /dev/null, and
/// the paths of the command line made absolute (the folder becomes the
/// current directory, where the compilers write their files).
void Setup(int* argc, char*** argv);
/// The input as the source file, then every module's start-up and one whole
/// compilation, then the files of the run are closed and the outputs removed.
/// An input longer than the source buffer is cut to it.
void Run(const Driver::Program& p, const std::uint8_t* data, std::size_t size);

}  // namespace Fuzz
