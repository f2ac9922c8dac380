#pragma once
// The article viewer: one article, two columns of 20 lines per screen page.
#include <array>
#include <cstdint>

#include "container/container.h"

inline constexpr int kArticlePageSlots = 200;
inline constexpr int kLinesPerArticlePage = 40;
inline constexpr uint16_t kFirstArticle = 1;
inline constexpr uint16_t kLastArticle = 31;

// Slot k (1..200) holds where screen page k starts.
extern std::array<uint32_t, kArticlePageSlots + 1> articlePageStart;
extern uint16_t articlePageCount;

// Where an article's screen pages start: slot k (1..200) holds where page k starts. An article
// of more than 200 pages ends at its 200th.
struct ArticleCut {
  std::array<uint32_t, kArticlePageSlots + 1> pageStart{};
  uint16_t pageCount = 0;
};
// The cut itself, touching nothing else: the viewer and the tools both take it from here.
ArticleCut CutArticlePages(TextBlock block);
// Cuts an article into screen pages: the cut above, into articlePageStart and articlePageCount.
void CutArticle(TextBlock block);
// Shows the article of `entry` until the user leaves; Up and Down change `entry` in place.
void ShowArticle(uint16_t& entry);
