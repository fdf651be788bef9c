#pragma once
// The picture files beside a loaded one in its folder, for stepping through the folder as
// an image viewer does. No Qt here.

#include <string>
#include <vector>

// The files of `path`'s folder whose names the window reads, in name order, that come
// after `path`'s name (`forward`) or before it (nearest first). Only regular files (or links
// to them); `path` itself need no longer exist. An unreadable folder gives none.
std::vector<std::string> PictureFilesBeside(const std::string& path, bool forward);
