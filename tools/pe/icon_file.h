// An icon file (.ico) read into the images that a program's icon resources hold.
#pragma once
#include <string>
#include <vector>
#include "tools/io/byte_order.h"

struct IconImage {
    Bytes Header;  // its directory entry's first 12 bytes (size, colours, planes, bits, byte count),
                   // which the program's icon group repeats
    Bytes Data;    // a bitmap without its file header, or a PNG
};

// Fills images with every image of the icon file, in its order; returns "" or why the file is not
// an icon, in a phrase that follows its name.
std::string ReadIconFile(const Bytes& file, std::vector<IconImage>& images);
