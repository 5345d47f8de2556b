# SPDX-License-Identifier: MIT
"""The shared parts of the Python test suites, imported as
mailvane_testing.<module> with tests/support on PYTHONPATH (CTest sets it):

  common         the skip signal, checks, free loopback ports, ending a
                 started process by its pid
  site           PHP's built-in server serving generated scripts, mail()
                 captured by a sendmail stand-in
  robot_site     a site built with robot layers, posts and tokens
  page_checks    the Nu HTML checker and axe-core in Chromium
  form_posts     the owner's and visitors' values the suites post
  php_fragments  the script's PHP fragments run one request at a time
  smtp_peer      a scripted SMTP server
  mail           the mail harness: a private Exim, fault servers, the
                 strict message checker, SpamAssassin, a test CA
"""
