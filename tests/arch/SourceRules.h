#pragma once
// The rules the source tree keeps, read from its files: folders of src/
// include only folders before them in the top-level build order, and only
// the device session drives the device's memory and request routine.

#include <map>
#include <string>
#include <vector>

namespace olvo::test {

// Path relative to the repository root ("src/editor/FrmEditDevice.cpp") to
// the file's text.
using SourceTree = std::map<std::string, std::string>;

// The folder names of the `foreach(dir ...)` list of a top-level
// CMakeLists.txt, in their order; empty when there is none.
std::vector<std::string> BuildOrder(const std::string& cmakeLists);

// Every .h and .cpp below src/, tests/, bench/ and tools/ of the root.
SourceTree ReadSourceTree(const std::string& root);

// One line per broken rule, "path: what"; empty when the tree keeps them.
std::vector<std::string> LayeringFaults(const SourceTree& tree, const std::vector<std::string>& order);
std::vector<std::string> SealFaults(const SourceTree& tree, const std::vector<std::string>& order);

} // namespace olvo::test
