# SPDX-License-Identifier: MIT
"""Test harness for the mail the generated scripts send: a private Exim,
fault servers, a strict message checker, SpamAssassin scoring and PHP's
built-in server with the test CA trusted."""
