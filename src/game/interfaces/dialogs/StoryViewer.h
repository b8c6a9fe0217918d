#pragma once

#include "framework/display/Element.h"

namespace orv::game::interfaces {

/// The story book ("tests.orvathil.interfaces.StoryViewer"): a full-screen element that pages
/// through the story description, pictures and text, as far as the current player may read.
///
/// Data: `pages` follows "context.storyDescription" (an array of pages; a page is an array of
/// lines; a line is an item or an array of items side by side) and `bindings` follows
/// "context.storyBindings" (per next playable level: `progress`, the last readable page, and
/// optionally `index`, the page to open on). Whenever "context.currentProfile.nextLevel" is written
/// the book decides `somethingNew`, `progress` (clamped to the pages) and `pageIndex` (refused
/// outside 0 … `progress`).
///
/// Items: "*" is an empty spacer; "/name" a picture (`Slide` of "story/name"); any other text is
/// shown left-aligned, or centred after a leading "=", and a text beginning with "story" is a
/// localisation key. Each line is a row; its text wraps within `CONTENT_WIDTH` less the row's
/// pictures and the gaps between them.
///
/// While visible, the left and right arrows and the buttons page back and on; back from the first
/// page fires `hide`, on past `progress` fires `nextLevel`; Escape fires `nextLevel` and the menu
/// button `hide`. A hidden book ignores the keys. Showing the book builds its page; hiding it
/// empties it.
class StoryViewer : public display::Element {
  ORV_CLASS(StoryViewer, display::Element)

 public:
  void construct(const Value& params) override;

  /// The width a row of a page may fill, 800 pixels; writable by name, each run starting from 800.
  [[nodiscard]] static double& CONTENT_WIDTH();
  /// The gap between the rows of a page and between the items of a row, in pixels.
  static constexpr double kGap = 30;
  /// The most page height one picture takes, in pixels.
  static constexpr double kPictureHeight = 500;

  /// Builds the current page into the content column; nothing while hidden or without that page.
  virtual void updateContent(const Value& ignored = {});
  /// One page back; from the first page, `hide`.
  virtual void prev(const Value& ignored = {});
  /// One page on; past `progress`, `nextLevel`.
  virtual void next(const Value& ignored = {});
  /// Decides what the player may read for the next playable level `nextLevel`.
  virtual void open(const Value& nextLevel);

  /// The number of pages of `pages`.
  [[nodiscard]] int pageCount() const;
  /// The row an item line makes; `line` is an item text or an array of them.
  [[nodiscard]] static Value row(const Value& line);

  bool somethingNew = false;
  int progress = -1;
  int pageIndex = 0;
  Value bindings;
  Value pages;

 private:
  /// The checks of `pageIndex` (a page read so far) and `progress` (clamped to the pages).
  Value guards();
  /// The book's handlers by key: the page shown, hiding, the arrow keys and its buttons.
  Value handlers();
  void empty();
};

}  // namespace orv::game::interfaces
