#pragma once
// Parts of a file name: its extension and its name without the folder. The folder separator
// is '/'.

#include <string>

// The part of `file_name` from its last full stop on, that full stop included, provided
// the full stop comes after the last '/'; otherwise empty. "a/photo.JPG" gives ".JPG".
std::string ExtractFileExt(const std::string& file_name);

// `file_name` without its folder: everything after the last '/'.
std::string ExtractFileName(const std::string& file_name);

// The folder of `file_name`: everything up to its last '/', that '/' included; empty where
// it has none.
std::string ExtractFilePath(const std::string& file_name);
