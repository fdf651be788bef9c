#pragma once
// The text of an error that ends one enlargement, as the batch tool shows it.

#include <exception>
#include <string>

// The window's rule (a full stop added where the message lacks one) for the layer's errors;
// the tool's own texts as they are.
std::string ErrorText(std::exception_ptr error);
