// The property every DXF input must have, for the fuzz target and for the
// replay of its corpus in the regular tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dxffuzz {

// Reads the bytes as a drawing.  The input either loads or raises the
// reader's error (DxfError); what loads saves byte for byte up to its EOF
// marker (a mended file saves a file that reloads without repairs), reloads,
// and takes a few layer edits (rename, freeze, colour, add and make current)
// whose saved result reloads with the edits in place.  Anything else prints
// what went wrong and aborts.
void checkDxf(const std::uint8_t *data, std::size_t size);

} // namespace dxffuzz
