/*
 * Builds display scenes, each showing one kind of dialog, the busy indicator or a set of widgets,
 * chosen by a page number that starts at zero. The table in pages() pairs a name with a build
 * function, and the count, the name lookup and createGalleryScene all read it. createGalleryScene
 * turns the design size first, measures the window next and hands that size to the build function,
 * so the page fits the requested orientation. No page gives its dialog a handler of its own.
 */
#include "app/Gallery.h"

#include "app/kit/BadgeSprite.h"
#include "app/kit/DispSpriteDialog.h"
#include "app/kit/KestScrollMenu.h"
#include "app/kit/KestScrollView.h"
#include "app/kit/LoadingLayer.h"
#include "app/kit/LocalizedString.h"
#include "app/kit/MenuItemImageWithTapSE.h"
#include "app/kit/MenuItemSpriteWithTapSE.h"
#include "app/kit/NodeUtil.h"
#include "app/kit/SelectToggle.h"
#include "app/kit/SingleButtonDialogScene.h"
#include "app/kit/YesNoDialogScene.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"

#include <functional>
#include <vector>

using namespace engine;

namespace app {

namespace {

const Color3B kStrokeColor{10, 10, 10};

// The name is a bare pointer, so it must outlive the table; string literals do. The build function
// receives the window size measured after turning.
struct Page {
    const char* name;
    std::function<void(Scene&, const Size&)> build;
};

const std::string& text(const char* key) {
    return LocalizedString::getLocalizedString(key);
}

void addLabel(Node& parent, const std::string& content, float size, Vec2 position, int z = 10) {
    RefPtr<Label> label = Label::createWithTTF(content, "Thonburi", size);
    label->setPosition(position);
    parent.addChild(label, z + 1);
    // The outline goes one level below its label: with the default z of 10 it is at 10 and the
    // text at 11. If no outline can be made, the label stands alone.
    if (RefPtr<RenderTexture> stroke = NodeUtil::createStroke(label, 3, kStrokeColor)) {
        parent.addChild(stroke, z);
    }
}

void addDialog(Scene& scene, const RefPtr<Node>& dialog) {
    if (dialog) {
        // Level 100 is above the widgets at 5 and below the caption at 1000, so the page's name
        // stays readable. A null dialog leaves just background and caption.
        scene.addChild(dialog, 100);
    }
}

void buildWidgets(Scene& scene, const Size& window) {
    const bool landscape = window.width >= window.height;
    RefPtr<Menu> menu = Menu::create();
    menu->setPosition(Vec2(0, 0));
    scene.addChild(menu, 5);

    // Landscape moves the controls to the left quarter because the list starts at half the width;
    // portrait centres them above the list. At a width of 960 that is 240 against 480.
    const float left = landscape ? window.width * 0.25f : window.width * 0.5f;
    const float top = window.height - 170;
    RefPtr<MenuItemImageWithTapSE> button =
        MenuItemImageWithTapSE::create(LocalizedString::getLocaleImagePath("Button_ItemSelected.png"),
                                       LocalizedString::getLocaleImagePath("Button_ItemSelectedon.png"));
    button->setPosition(left, top);
    menu->addChild(button);

    // Both states use the same picture, so the zoom is what shows the press.
    RefPtr<MenuItemSpriteWithTapSE> zoom = MenuItemSpriteWithTapSE::create(
        Sprite::create(LocalizedString::getLocaleImagePath("Button_Signin_Facebook.png")),
        Sprite::create(LocalizedString::getLocaleImagePath("Button_Signin_Facebook.png")));
    zoom->setZoomOnTouchDown(true);
    zoom->setPosition(left, top - 110);
    menu->addChild(zoom);

    // The raw pointers come from temporaries that live until this whole statement ends, so they
    // are valid during the call.
    RefPtr<SelectToggle> toggle = SelectToggle::createWithTarget(
        nullptr, SenderHandler(),
        {MenuItemImage::create("Button_CheckBoxOff.png", "Button_CheckBoxOff.png").get(),
         MenuItemImage::create("Button_CheckBoxOn.png", "Button_CheckBoxOn.png").get()});
    toggle->setTargetId("friend-1");
    toggle->setPosition(left - 80, top - 220);
    menu->addChild(toggle);

    RefPtr<BadgeSprite> badge = BadgeSprite::create("Icon_Badge.png");
    badge->setNumber(12);
    badge->setPosition(left + 80, top - 220);
    scene.addChild(badge, 5);

    addLabel(scene, text("WORD_BEST_SCORE"), 32, Vec2(left, top - 300));

    // A scroll list of rows; dragging it does not fire the row under the finger.
    const Size viewSize(landscape ? 420 : 520, landscape ? 400 : 330);
    const float rowHeight = 90;
    const int rows = 8;
    RefPtr<Node> container = Node::create();
    // Eight rows of 90 make 720, taller than the view's 400 or 330, so there is something to
    // scroll.
    container->setContentSize(Size(viewSize.width, rowHeight * rows));
    RefPtr<KestScrollMenu> rowsMenu = KestScrollMenu::create();
    rowsMenu->setPosition(Vec2(0, 0));
    container->addChild(rowsMenu);
    for (int row = 0; row < rows; ++row) {
        // The y axis points up, so rows are counted down from the top: row 0 has its centre at 720
        // - 45 = 675, row 7 at 45.
        const float y = rowHeight * (rows - row) - rowHeight / 2;
        RefPtr<LayerColor> strip =
            LayerColor::create(row % 2 ? Color4B{250, 240, 220, 230} : Color4B{235, 220, 195, 230},
                               viewSize.width, rowHeight - 4);
        // The strip is 4 shorter than its row, and the 2 added here splits the gap evenly: row 0
        // covers 632 to 718 of 630 to 720.
        strip->setPosition(0, y - rowHeight / 2 + 2);
        container->addChild(strip, -1);
        RefPtr<MenuItemImageWithTapSE> status =
            MenuItemImageWithTapSE::create(LocalizedString::getLocaleImagePath("Button_Status.png"),
                                           LocalizedString::getLocaleImagePath("Button_Status.png"));
        status->setScale(0.8f);
        status->setPosition(viewSize.width - 115, y);
        rowsMenu->addChild(status);
        RefPtr<Label> name = Label::createWithTTF(formatText("Player %d", row + 1), "Thonburi", 28);
        name->setColor(Color3B{50, 10, 10});
        // Anchored at the left edge, names of different lengths all begin at x = 24.
        name->setAnchorPoint(Vec2(0, 0.5f));
        name->setPosition(24, y);
        container->addChild(name, 1);
    }
    RefPtr<KestScrollView> view = KestScrollView::create(viewSize, container);
    view->setDirection(ScrollView::Direction::Vertical);
    // The first player is at the upper end of the container, so the list opens at the minimum
    // offset.
    view->setContentOffset(view->minContainerOffset());
    view->setPosition(landscape ? window.width * 0.5f : (window.width - viewSize.width) / 2,
                      landscape ? (window.height - viewSize.height) / 2 - 40 : 40);
    scene.addChild(view, 5);
}

const std::vector<Page>& pages() {
    // Built once, on the first call. Localized texts are looked up inside the build functions, so
    // each is fetched when its page is made, not when the table is.
    static const std::vector<Page> kPages = {
        {"one-button dialog",
         [](Scene& scene, const Size&) {
             addDialog(scene, SingleButtonDialogScene::create(text("MESSAGE_FAIL_CONECTION")));
         }},
        {"return-to-title dialog",
         [](Scene& scene, const Size&) {
             RefPtr<SingleButtonDialogScene> dialog =
                 SingleButtonDialogScene::create(text("MESSAGE_TIMEOUT"));
             dialog->setVisibleCloseButton(false);
             addDialog(scene, dialog);
         }},
        {"two-button dialog",
         [](Scene& scene, const Size&) {
             addDialog(scene, YesNoDialogScene::create(text("MESSAGE_GAME_END"), nullptr, SenderHandler()));
         }},
        {"large-text dialog",
         [](Scene& scene, const Size&) {
             RefPtr<YesNoDialogScene> dialog =
                 YesNoDialogScene::create(text("MESSAGE_FAIL_SAVERESULT_WARNING"), nullptr, SenderHandler());
             dialog->setFontSize(32, 3);
             addDialog(scene, dialog);
         }},
        {"picture dialog",
         [](Scene& scene, const Size&) {
             RefPtr<DispSpriteDialog> dialog =
                 DispSpriteDialog::create(nullptr, SenderHandler(), SenderHandler());
             // The first localized text is itself a format that receives 10. The second follows on
             // a new line with 25 directly behind it.
             dialog->setMessage(formatText("%s\n%s%d",
                                           formatText(text("MESSAGE_EXTEND_TIME").c_str(), 10).c_str(),
                                           text("MESSAGE_HAVE_PEARL").c_str(), 25),
                                32);
             dialog->setMainImage(
                 Sprite::create(LocalizedString::getLocaleImagePath("RareItem_ExtraTime.png")).get());
             addDialog(scene, dialog);
         }},
        {"busy indicator",
         [](Scene& scene, const Size&) {
             // showLoadingLayer is given no scene, and this one is not running yet while it is
             // being built, so the call waits for the scene's scheduler.
             scene.scheduleOnce([](float) { LoadingLayer::showLoadingLayer(true); }, 0, "gallery.busy");
         }},
        {"buttons, toggle, badge and scroll list", buildWidgets},
    };
    return kPages;
}

void turnDesignSize(bool landscape) {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) {
        return;
    }
    const Size design = view->getDesignResolutionSize();
    // Width and height are swapped only if they disagree with the request: 640 by 960 becomes 960
    // by 640 for landscape, and asking again changes nothing.
    if ((design.width >= design.height) != landscape) {
        view->setDesignResolutionSize(design.height, design.width, view->getResolutionPolicy());
    }
}

} // namespace

int galleryPageCount() {
    return static_cast<int>(pages().size());
}

std::string galleryPageName(int page) {
    // The range is tested before the cast, since a negative page would turn into a huge index. A
    // page out of range gives an empty name.
    return page >= 0 && page < galleryPageCount() ? pages()[static_cast<std::size_t>(page)].name : "";
}

RefPtr<Scene> createGalleryScene(int page, bool landscape) {
    if (page < 0 || page >= galleryPageCount()) {
        logf("Gallery", "no page %d (%d pages)", page, galleryPageCount());
        return nullptr;
    }
    // Has to precede getWinSize, or background, caption and page would be placed for the former
    // orientation.
    turnDesignSize(landscape);
    const Size window = Director::getInstance()->getWinSize();
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Sprite> background = Sprite::create(landscape ? "Background_Base-LS.png" : "Background_Base.png");
    background->setPosition(window.width / 2, window.height / 2);
    scene->addChild(background, -10);
    // People count from one, so page 0 in portrait reads "1/7  one-button dialog (portrait)".
    addLabel(*scene,
             formatText("%d/%d  %s (%s)", page + 1, galleryPageCount(), galleryPageName(page).c_str(),
                        landscape ? "landscape" : "portrait"),
             24, Vec2(window.width / 2, window.height - 30), 1000);
    // The index was checked at the top. The page is built last, onto a scene that already has its
    // background and caption.
    pages()[static_cast<std::size_t>(page)].build(*scene, window);
    return scene;
}

} // namespace app
