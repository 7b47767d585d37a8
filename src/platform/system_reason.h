// The system's reason for a failure, in the editor's language.
#pragma once

// The reason for an errno value as a text of the sources (UTF-8): Japanese
// for the failures that a user meets; the C library's text for the rest.
const char* system_reason(int error);
