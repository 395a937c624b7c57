#pragma once
// What a CP 731's order number says about the module: the version character, the ninth
// character counted from the start of "731-1" (upper-cased). It is taken as it is, digit or
// not: the product version is that character minus '0', and a character above '1' makes a
// module of the newer kind (printer protocol, version-2 block head).
#include <string_view>

struct Cp731Version {
    int productVersion = 0;  // the character minus '0'; 0 without a version character
    bool newer = false;      // the character is above '1'
};

Cp731Version Cp731VersionOf(std::string_view orderNo);
