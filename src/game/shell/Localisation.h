#pragma once

#include <string>
#include <vector>

#include "framework/closures/IHook.h"
#include "runtime/Value.h"

namespace orv::game {

using rt::Value;

/// The texts of the game: the localisation table "localization" and the story description
/// "story/description", both read through the context's "config" loader at start-up, and the
/// lookup every screen shows its texts with. A missing file is the loader's error ("Can't load
/// requested resource: <file>- I/O Error"): "config" does not listen to "ioError".
namespace localisation {

/// The text of `key` in the context's table "loc"; what the game controller's `loc` calls.
///
/// - A String: "" gives "" without reading the table; any other string is one member name (a dot
///   is part of the name, not a path). A string member is its text, any other member its text form
///   ("%.10g" for a Float); a missing member (or no table yet) gives null, the text that shows as
///   nothing.
/// - An array: the elements looked up in turn (an element may be an array again), joined with one
///   space; a missing key adds no text, but keeps its separator.
/// - Anything else, null included: the error "Invalid loc key " + its text form ("null" for null).
Value loc(const Value& key);

/// The keys of the texts the game's own screens show: the buttons, titles, dialogs and hints it
/// names itself, and the resources' names. Texts of levels, item kinds and story pages are not
/// among them.
[[nodiscard]] std::vector<std::string> requiredTexts();

/// The localisation step of the start-up group, called as (ignored, done): reads the table, traces
/// "loc loaded", defines it as "loc", runs the code-page step with it and then calls `done`(table).
/// A table that is no object, lacks one of `requiredTexts` (or holds a list or an object for one),
/// or whose `codePage` is no text is an error naming "localization.json" and the keys.
closures::HookRef loadLocalisation(const Value& ignored, const Value& done);

/// The story step of the start-up group, called as (ignored, done): reads the story description,
/// traces "story loaded", defines its `content` as "storyDescription" and its `bindings` as
/// "storyBindings" (bindings the file lacks stay absent) and calls `done`(description). A
/// description without pages, or whose pages or bindings the story book cannot read, is an error
/// naming "story/description.json" and the member.
closures::HookRef loadStory(const Value& ignored, const Value& done);

/// Writes the context's "testMode" from the table's `testMode`, false when it has none. Runs once
/// the start-up group is done.
void applyTestMode();

}  // namespace localisation
}  // namespace orv::game
