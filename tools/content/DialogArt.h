#pragma once

#include "Picture.h"

namespace orv::tools::content {

/// Gives the pause menu's and the results dialog's pictures (columns, shadows, pediment, star
/// sockets, emblems) and the story mask their own drawings; any other picture is left
/// as it is.
void dialogArt(Picture& p);

}  // namespace orv::tools::content
