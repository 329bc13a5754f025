// Window definitions as data: what a window is before any handler has run.
//
// A WindowDef lists the window's own attributes, its controls in creation order, the
// invisible file dialogs and the menu bar. build() (window_builder.h) turns it into
// Qt widgets. Every position and size is in twips (1/1440 inch); the builder converts
// them at the screen's logical DPI (pixels = twips x dpi / 1440, 15 twips a pixel at
// 96 dpi) and remembers the twips on each widget, so layout code keeps working in twips.
//
// Writing a definition (one function per window returning a static WindowDef):
// - ControlDef.container is "" for the window's client area, else the name of a Panel3D
//   defined earlier. left/top count from the container's client area.
// - tabIndex orders the Tab chain among the controls that take the focus; labels and
//   panels hold an index but never take the focus; NoTabStop keeps a control out of the
//   chain (reached by the mouse only); -1 means "no index".
// - caption is a UTF-8 literal (button text, label text, check-box text); it is ignored
//   by picture buttons, which show `picture` instead.
// - back/fore are colours: Colour::rgb(r, g, b), Colour::system(n) with the Win16
//   system-colour number (2 active title bar, 5 window, 8 window text, 15 button face,
//   18 button text), or Colour() for "inherit".
// - dock: a Panel3D docked Top spans the full client width at its designed height; the
//   ones docked Left follow each other from the left edge below the top-docked ones and
//   fill the remaining height at their own width. dockClient() re-applies this.
// - MenuItemDef.parent is "" for a bar item, else the name of a bar item defined earlier.
//   caption uses "&" for the access key exactly as stored ("(&F)ile"); shortcut is a
//   QKeySequence text ("Ctrl+O") or "". helpContext 0 means none.
#pragma once

#include <vector>

namespace win {

enum class Kind {
    Panel3D,        // 3-D panel: a container with a thin raised bevel
    CommandButton,  // push button with a text caption
    PictureButton,  // 3-D command button: a push button showing only a picture
    Label,
    TextBox,    // one-line text box
    ListBox,    // list of text lines (SingleSelect or ExtendedSelect)
    DriveList,  // DriveListBox
    DirList,    // DirListBox
    CheckBox,
    Image,  // a picture (the program icon in the About box)
};

enum class Dock { None,
                  Top,
                  Left };

// Our own drawings (pictures.h), each drawn for a 32 x 32 cell.
enum class Picture {
    None,
    ProgramIcon,        // white cabinet-shaped box
    ChevronDown,        // one green downward chevron
    ChevronDownDouble,  // two stacked green downward chevrons
    Cross,              // one red cross
    CrossDouble,        // two red crosses
    ChevronUpSmall,     // small blue upward chevron
    ChevronRight,       // blue chevron pointing right
    ChevronLeft,        // blue chevron pointing left
    FolderClosed,       // directory-list entry: a closed yellow folder
    FolderOpen,         // directory-list entry of the path and its parents: an open folder
};

struct Colour {
    enum class Type { Inherit,
                      Rgb,
                      System };
    Type type = Type::Inherit;
    int r = 0, g = 0, b = 0;  // Rgb
    int systemIndex = 0;      // System

    static constexpr Colour rgb(int r, int g, int b) { return {Type::Rgb, r, g, b, 0}; }
    static constexpr Colour system(int index) { return {Type::System, 0, 0, 0, index}; }
    bool isSet() const { return type != Type::Inherit; }
};

enum Flag : unsigned {
    NoFlags = 0,
    NoTabStop = 1u << 0,       // skipped by Tab
    Disabled = 1u << 1,        // starts disabled
    ReadOnly = 1u << 2,        // text box the user cannot type into
    ExtendedSelect = 1u << 3,  // list box: click, Shift+click ranges, Ctrl+click toggles
    AutoSize = 1u << 4,        // label sizes itself to its text
    Transparent = 1u << 5,     // label without a background of its own
    DefaultButton = 1u << 6,   // Enter presses it
    CancelButton = 1u << 7,    // Esc presses it
    Checked = 1u << 8,         // check box starts ticked
};

// Colours and label style the designed windows share.
namespace designed {
inline constexpr Colour grey = Colour::rgb(192, 192, 192);
inline constexpr Colour white = Colour::rgb(255, 255, 255);
inline constexpr Colour black = Colour::rgb(0, 0, 0);
inline constexpr Colour none{};
inline constexpr unsigned label = AutoSize | Transparent;
}  // namespace designed

struct ControlDef {
    const char* name;
    Kind kind;
    const char* container;  // "" = client area
    int left, top, width, height;
    int tabIndex;
    const char* caption = "";
    Picture picture = Picture::None;
    Colour back{};
    Colour fore{};
    Dock dock = Dock::None;
    unsigned flags = NoFlags;
};

// An invisible common dialog: only its designed settings, used by the handlers.
struct FileDialogDef {
    const char* name;
    const char* defaultExt;  // with the dot: ".VLM"
    const char* filter;      // Win16 form: "Description|pattern|Description|pattern"
};

struct MenuItemDef {
    const char* name;
    const char* parent;  // "" = on the menu bar
    const char* caption;
    const char* shortcut = "";
    int helpContext = 0;
};

struct WindowDef {
    const char* name;
    const char* caption;
    int clientWidth, clientHeight;  // designed client area
    int left, top;                  // designed screen position of the client area
    int helpContext;
    const char* fontName;
    double fontSize;  // points
    bool sizable;     // ordinary sizable frame; false = fixed dialog frame
    std::vector<ControlDef> controls;
    std::vector<FileDialogDef> fileDialogs;
    std::vector<MenuItemDef> menu;
};

}  // namespace win
