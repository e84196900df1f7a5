#pragma once
// The rules the source tree keeps, read from its files: folders of src/
// include only folders before them in the top-level build order (a folder
// built in rooms, such as the wizard's, counts each room as a folder in the
// rooms' own order), and only the device session drives the device's memory
// and request routine.

#include <map>
#include <string>
#include <vector>

namespace olvo::test {

// Path relative to the repository root ("src/editor/FrmEditDevice.cpp") to
// the file's text.
using SourceTree = std::map<std::string, std::string>;

// The names of the `foreach(VARIABLE ...)` list of a CMakeLists.txt, in
// their order: the top level's folders ("dir"), a folder's rooms ("room");
// empty when there is none.
std::vector<std::string> BuildOrder(const std::string& cmakeLists, const std::string& variable = "dir");

// `order` with `folder` replaced by its rooms, each as "folder/room", in
// their order.
std::vector<std::string> WithRooms(std::vector<std::string> order, const std::string& folder,
                                   const std::vector<std::string>& rooms);

// Every .h and .cpp below src/, tests/, bench/ and tools/ of the root.
SourceTree ReadSourceTree(const std::string& root);

// One line per broken rule, "path: what"; empty when the tree keeps them.
std::vector<std::string> LayeringFaults(const SourceTree& tree, const std::vector<std::string>& order);
std::vector<std::string> SealFaults(const SourceTree& tree, const std::vector<std::string>& order);
// A std::function member of a header of src/ (outside the platform layer,
// which lies below the hook helper) declared without a default: each starts
// unwired, or a comment just above it says that the class sets it itself,
// that it is optional (and why), or that it is not a seam.
std::vector<std::string> HookFaults(const SourceTree& tree);

} // namespace olvo::test
