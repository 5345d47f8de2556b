// SPDX-License-Identifier: MIT
// The form generator in one include: what a build is made from, its input
// checks, the snippet, the handler script and the build operation. Free of
// any user interface: the caller supplies what the build needs through
// BuildHost.
#pragma once

#include "generator/Build.h"
#include "generator/BuildInputs.h"
#include "generator/FieldChecks.h"
#include "generator/FormFields.h"
#include "generator/FormSnippet.h"
#include "generator/HandlerScript.h"
#include "generator/InputChecks.h"
#include "generator/TextEscaping.h"
#include "generator/Texts.h"
