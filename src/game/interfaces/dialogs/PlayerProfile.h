#pragma once

#include "framework/display/Element.h"

namespace orv::game::interfaces {

using rt::Value;

/// One row of the player list, the view of one profile model (creation record {model}): the name
/// button ("playerName"; a click makes the profile current), the delete mark ("killBtn") and the
/// mark of the current profile ("mark"). The row appends itself to
/// "context.pickPlayer.content.players" (waiting for the list to exist) and gets its children once
/// "context.fontsLoaded" is true. Its `View` trait drops it with its model.
///
/// The row of the profile "DEBUG" shows only in test mode. The delete mark shows on a row that is
/// not the current profile while "context.canRemoveProfile" holds; a click asks
/// "context.confirmationDialog" "<deleteConfirmation> <name>?" and removes the profile on the next
/// answer if it is yes.
class PlayerProfile : public display::Element {
  ORV_CLASS(PlayerProfile, display::Element)

 public:
  void construct(const Value& params) override;

 private:
  void addChildren(const Value& loaded);
  void askToDelete();
  void select();

  /// The listener of the answer to this row's last deletion question, until it comes.
  HookRef pendingAnswer_;
};

}  // namespace orv::game::interfaces
