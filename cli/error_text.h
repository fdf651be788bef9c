#pragma once
// The text of an error that ends one enlargement, as the batch tool shows it.

#include <exception>
#include <string>

// The window's rule (a full stop added where the message lacks one) for the layer's errors;
// the tool's own texts as they are. A reader's error on a named `input` whose first bytes
// are of another kind than its name says gets what they are after the designed text: "JPEG
// error #53 (the file holds a PNG picture)".
std::string ErrorText(std::exception_ptr error, const std::string& input = "");
