#pragma once
// The kit's gallery: each dialog and widget of the screen kit on a page of its own, for checking
// by eye and for screenshots (`tumblekit --gallery`). Pages are numbered from 0.

#include "engine/base/Ref.h"

#include <string>

namespace engine {
class Scene;
}

namespace app {

int galleryPageCount();
std::string galleryPageName(int page);
// The page for a window turned as asked: when the design size does not have that orientation yet,
// it is turned first (width and height swapped, same fit policy). A page out of range gives none.
engine::RefPtr<engine::Scene> createGalleryScene(int page, bool landscape);

} // namespace app
