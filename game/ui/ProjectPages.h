#pragma once
// The project's own pages that the menus open: one place to change them.

namespace project_pages {

inline constexpr const char* kFeedback = "https://example.org/quorbling/feedback";
inline constexpr const char* kSocial = "https://example.org/quorbling/news";
inline constexpr const char* kPrivacy = "https://example.org/quorbling/privacy";
inline constexpr const char* kTerms = "https://example.org/quorbling/terms";

}  // namespace project_pages
