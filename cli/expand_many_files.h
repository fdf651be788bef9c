#pragma once
// bitmap-expand --output-dir DIR INPUT...: each input enlarged into DIR/NAME.EXT, EXT being
// --format's extension (.bmp, .png, .jpg or .webp).

#include <string>

#include "cli/command_line.h"
#include "cli/expand_picture_file.h"

// DIR/NAME.EXT, NAME being the input's file name without its extension.
std::string OutputPathFor(const std::string& output_dir, const std::string& input,
                          PictureFileKind format = PictureFileKind::Bmp);

// Enlarges line.inputs one after the other into line.output_dir with line.request's factor
// and repeat. Prints "TIME\tINPUT" for each file done, INPUT escaped (escaped_name.h); a file that
// fails gets one line "bitmap-expand: INPUT: MESSAGE" on standard error and the next goes on. An
// input whose output would replace one of the inputs (through any name or link), or the output of
// an earlier input, fails without being read. Returns true when every file was done. A failure to
// write standard output ends the run with StandardOutputError.
bool ExpandManyFiles(const CommandLine& line, BatchStopwatch& stopwatch);
