// SPDX-License-Identifier: MIT
// mailvane-gen's command line: the options, each described once (its
// group, values, help and what it fills in), the usage text --help prints
// from them, and looking an option up by its spelling.
#pragma once

#include "generator/FormGenerator.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mailvane::tools {

// What the options fill in.
struct CommandLine {
    mailvane::BuildInputs Inputs;
    std::optional<std::string> ScriptPath;
    // Names --require gives beyond the form's own four: the owner's fields,
    // which may come later on the line.
    std::vector<std::string> RequiredFields;
    // --check: the live form's URL, checked instead of a build.
    std::optional<std::string> CheckUrl;
    bool SendTest = false;
};

using Values = std::vector<std::string>;
// Fills the command line from the option's values; a usage error's text
// when they can't be used.
using Fill = std::optional<std::string> (*)(CommandLine&, const Values&);
// An option that answers and ends the run: the text for standard output.
using Answer = std::string (*)();

// Where an option is listed in the usage text, each group under its own
// heading.
enum class Group { General, Delivery, Robots, Attachments, Form, Check };

// How the usage line shows an option.
enum class Shown {
    Optional,   // [--name ARGS]
    Repeatable, // [--name ARGS]...
    Required,   // --name ARGS, and a usage error when it is missing
    Answering,  // on the line of the options that answer and stop
};

struct Option {
    const char* Name;
    Group In = Group::General;
    Shown Usage = Shown::Optional;
    // Starts a line of its own in the usage lines.
    bool NewUsageLine = false;
    // The placeholders of its values, "NAME ADDRESS"; "" for a flag.
    const char* Arguments = "";
    // What "--name needs ..." says when values are missing.
    const char* Needs = "";
    // One help line, or several separated by '\n'.
    const char* Help = "";
    Fill Apply = nullptr;
    Answer Reply = nullptr;
    // Another option this one only makes sense with; a usage error without
    // it.
    const char* Requires = nullptr;
};

// Every option, in the order the usage text lists them.
std::span<const Option> Options();
// The option spelled `spelling` (or an alias of it); nullptr for none.
const Option* FindOption(std::string spelling);
// How many values the option takes.
std::size_t ValueCount(const Option& o);
// "--name ARGS", as the usage lines show it.
std::string NameAndArguments(const Option& o);
// The whole text --help prints.
std::string UsageText();

// The usage error of a --require list that names no field.
inline constexpr const char* kRequireUsage =
    "--require takes a comma list of name,email,subject,message";

} // namespace mailvane::tools
