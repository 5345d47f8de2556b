// SPDX-License-Identifier: MIT
// Build inputs for the generator tests: one address, or a list to choose
// from, with everything else at its default.
#pragma once

#include "generator/FormGenerator.h"

#include <string>
#include <utility>
#include <vector>

namespace mailvane::test {

inline BuildInputs SingleTo(std::string address, std::string prefix = "[webform]") {
    BuildInputs in;
    in.SingleAddress = std::move(address);
    in.SubjectPrefix = std::move(prefix);
    return in;
}

inline BuildInputs ChoiceOf(std::vector<Recipient> recipients, std::string prefix = "[webform]") {
    BuildInputs in;
    in.Mode = RecipientMode::Choice;
    in.Recipients = std::move(recipients);
    in.SubjectPrefix = std::move(prefix);
    return in;
}

} // namespace mailvane::test
