/*
 * Restates the system's numbers as typed compile-time constants, so that code can build style
 * words, read message parameters and compare results without the system headers. Independent style
 * bits are joined with OR, while kinds that exclude each other share a numbered field and have to
 * be masked before they are compared. The three functions at the end split a message parameter
 * into its 16-bit halves and join them again. The constants' names are also macros in the system's
 * headers, and where those are defined the preprocessor replaces them before these declarations
 * count.
 */
#pragma once

// Numeric constants of the window system conventions the shell is written
// against: style bits, messages, box types, dialog flags. The values are the
// documented ones; the platform layer's backends interpret them.

#include <cstdint>

namespace lundrove::platform {

// Window styles.
inline constexpr std::uint32_t WS_OVERLAPPED = 0x00000000;
// This is the top bit, so a style held in a signed 32-bit integer turns negative; the unsigned
// type here avoids that.
inline constexpr std::uint32_t WS_POPUP = 0x80000000;
// createWindow demands this bit for control classes and refuses it for registered ones.
inline constexpr std::uint32_t WS_CHILD = 0x40000000;
inline constexpr std::uint32_t WS_MINIMIZE = 0x20000000;
inline constexpr std::uint32_t WS_VISIBLE = 0x10000000;
inline constexpr std::uint32_t WS_DISABLED = 0x08000000;
// createControl adds this to every control, so that overlapping siblings do not paint over one
// another.
inline constexpr std::uint32_t WS_CLIPSIBLINGS = 0x04000000;
inline constexpr std::uint32_t WS_CLIPCHILDREN = 0x02000000;
inline constexpr std::uint32_t WS_MAXIMIZE = 0x01000000;
inline constexpr std::uint32_t WS_BORDER = 0x00800000;
inline constexpr std::uint32_t WS_DLGFRAME = 0x00400000;
// Two bits, so a test has to compare the masked value with the whole constant: a window with only
// WS_BORDER also gives a nonzero result under this mask.
inline constexpr std::uint32_t WS_CAPTION = 0x00C00000;  // WS_BORDER | WS_DLGFRAME
inline constexpr std::uint32_t WS_VSCROLL = 0x00200000;
inline constexpr std::uint32_t WS_HSCROLL = 0x00100000;
inline constexpr std::uint32_t WS_SYSMENU = 0x00080000;
inline constexpr std::uint32_t WS_THICKFRAME = 0x00040000;
// WS_GROUP and WS_TABSTOP have the same values as WS_MINIMIZEBOX and WS_MAXIMIZEBOX below. The
// bits mean the first pair on controls and the second on windows with a caption, so they cannot be
// read without knowing the window's sort.
inline constexpr std::uint32_t WS_GROUP = 0x00020000;
inline constexpr std::uint32_t WS_TABSTOP = 0x00010000;
inline constexpr std::uint32_t WS_MINIMIZEBOX = 0x00020000;
inline constexpr std::uint32_t WS_MAXIMIZEBOX = 0x00010000;
// Comes to 0x00CF0000, as WS_OVERLAPPED adds nothing.
inline constexpr std::uint32_t WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// Extended window styles.
inline constexpr std::uint32_t WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr std::uint32_t WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr std::uint32_t WS_EX_CLIENTEDGE = 0x00000200;

// Static control styles.
inline constexpr std::uint32_t SS_LEFT = 0x00000000;
inline constexpr std::uint32_t SS_CENTER = 0x00000001;
inline constexpr std::uint32_t SS_RIGHT = 0x00000002;
// A number within the type field, not a flag: 0x0E shares a bit with SS_RIGHT (0x02), so testing
// with AND alone would take right-aligned text for a bitmap.
inline constexpr std::uint32_t SS_BITMAP = 0x0000000E;
inline constexpr std::uint32_t SS_TYPEMASK = 0x0000001F;
// Lies outside SS_TYPEMASK and combines with any type. It makes an ampersand appear as itself
// instead of underlining the next letter.
inline constexpr std::uint32_t SS_NOPREFIX = 0x00000080;

// Edit control styles.
inline constexpr std::uint32_t ES_LEFT = 0x00000000;
inline constexpr std::uint32_t ES_CENTER = 0x00000001;
inline constexpr std::uint32_t ES_RIGHT = 0x00000002;
inline constexpr std::uint32_t ES_MULTILINE = 0x00000004;
inline constexpr std::uint32_t ES_AUTOHSCROLL = 0x00000080;
inline constexpr std::uint32_t ES_READONLY = 0x00000800;

// Button styles.
inline constexpr std::uint32_t BS_PUSHBUTTON = 0x00000000;
inline constexpr std::uint32_t BS_DEFPUSHBUTTON = 0x00000001;
// The button's kind is a number in these four bits; mask before comparing with BS_DEFPUSHBUTTON.
inline constexpr std::uint32_t BS_TYPEMASK = 0x0000000F;

// List box styles.
inline constexpr std::uint32_t LBS_NOTIFY = 0x00000001;
inline constexpr std::uint32_t LBS_SORT = 0x00000002;

// Dialog template styles.
inline constexpr std::uint32_t DS_3DLOOK = 0x00000004;
// Tells the system that the dialog template also carries a font's size and name, so it changes how
// the template's data is read.
inline constexpr std::uint32_t DS_SETFONT = 0x00000040;
inline constexpr std::uint32_t DS_MODALFRAME = 0x00000080;
inline constexpr std::uint32_t DS_CENTER = 0x00000800;

// Window class styles.
inline constexpr std::uint32_t CS_VREDRAW = 0x0001;
inline constexpr std::uint32_t CS_HREDRAW = 0x0002;
inline constexpr std::uint32_t CS_DBLCLKS = 0x0008;

// Show commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;

// Message box types: buttons in the low four bits, icon in the next four.
inline constexpr std::uint32_t MB_OK = 0x00000000;
inline constexpr std::uint32_t MB_OKCANCEL = 0x00000001;
inline constexpr std::uint32_t MB_ABORTRETRYIGNORE = 0x00000002;
inline constexpr std::uint32_t MB_YESNOCANCEL = 0x00000003;
inline constexpr std::uint32_t MB_YESNO = 0x00000004;
inline constexpr std::uint32_t MB_RETRYCANCEL = 0x00000005;
// MB_YESNO | MB_ICONQUESTION is 0x24: this mask gives back 0x04, the buttons, and MB_ICONMASK
// gives 0x20, the icon.
inline constexpr std::uint32_t MB_TYPEMASK = 0x0000000F;
inline constexpr std::uint32_t MB_ICONHAND = 0x00000010;
inline constexpr std::uint32_t MB_ICONERROR = MB_ICONHAND;
inline constexpr std::uint32_t MB_ICONQUESTION = 0x00000020;
// Equal to the hand's and the question mark's bits together, so icons must be compared after
// masking, not tested bit by bit.
inline constexpr std::uint32_t MB_ICONEXCLAMATION = 0x00000030;
inline constexpr std::uint32_t MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr std::uint32_t MB_ICONASTERISK = 0x00000040;
inline constexpr std::uint32_t MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr std::uint32_t MB_ICONMASK = 0x000000F0;

// Dialog and message box results.
inline constexpr int IDOK = 1;
// Also the result when a box with a Cancel button is closed with Esc or its close box.
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Messages.
inline constexpr std::uint32_t WM_CREATE = 0x0001;
inline constexpr std::uint32_t WM_DESTROY = 0x0002;
inline constexpr std::uint32_t WM_SETTEXT = 0x000C;
inline constexpr std::uint32_t WM_PAINT = 0x000F;
// Only a request to close; the window stays until something destroys it, which is when WM_DESTROY
// comes.
inline constexpr std::uint32_t WM_CLOSE = 0x0010;
// Belongs to the message loop, which it ends; it is not delivered to a window's procedure.
inline constexpr std::uint32_t WM_QUIT = 0x0012;
inline constexpr std::uint32_t WM_SETFONT = 0x0030;
inline constexpr std::uint32_t WM_INITDIALOG = 0x0110;
inline constexpr std::uint32_t WM_COMMAND = 0x0111;
inline constexpr std::uint32_t WM_DROPFILES = 0x0233;

// Button notification carried in the high word of WM_COMMAND's wParam.
inline constexpr std::uint32_t BN_CLICKED = 0;
// The high word of WM_COMMAND's wParam for a command sent by an accelerator.
inline constexpr std::uint16_t kCommandFromAccelerator = 1;

// Menu item states.
inline constexpr std::uint32_t MF_BYCOMMAND = 0x0000;
// Zero, so an enabled item is recognised by the absence of MF_GRAYED and MF_DISABLED, not by
// testing this value.
inline constexpr std::uint32_t MF_ENABLED = 0x0000;
inline constexpr std::uint32_t MF_GRAYED = 0x0001;
inline constexpr std::uint32_t MF_DISABLED = 0x0002;

// File dialog flags.
inline constexpr std::uint32_t OFN_READONLY = 0x00000001;
inline constexpr std::uint32_t OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr std::uint32_t OFN_HIDEREADONLY = 0x00000004;
inline constexpr std::uint32_t OFN_NOCHANGEDIR = 0x00000008;
inline constexpr std::uint32_t OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr std::uint32_t OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr std::uint32_t OFN_EXPLORER = 0x00080000;

// Image types.
inline constexpr std::uint32_t IMAGE_BITMAP = 0;
inline constexpr std::uint32_t IMAGE_ICON = 1;

// Stock objects.
inline constexpr std::uint32_t WHITE_BRUSH = 0;
inline constexpr std::uint32_t LTGRAY_BRUSH = 1;
inline constexpr std::uint32_t GRAY_BRUSH = 2;
inline constexpr std::uint32_t DKGRAY_BRUSH = 3;
inline constexpr std::uint32_t BLACK_BRUSH = 4;
// Fonts and brushes share one numbering of stock objects, and all of them belong to the system.
inline constexpr std::uint32_t DEFAULT_GUI_FONT = 17;

// Cursors.
inline constexpr std::uint32_t IDC_ARROW = 32512;

// System metrics.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;

// List box error result.
inline constexpr int LB_ERR = -1;

// The low and high words of a message parameter.
[[nodiscard]] constexpr std::uint16_t loWord(std::uintptr_t value) {
  return static_cast<std::uint16_t>(value & 0xFFFFu);
}
// Bits above the lower 32 are dropped where the parameter is 64 bits wide. For 0x00010068 this
// gives 1 and loWord gives 0x68, or 104.
[[nodiscard]] constexpr std::uint16_t hiWord(std::uintptr_t value) {
  return static_cast<std::uint16_t>((value >> 16) & 0xFFFFu);
}
// The inverse of loWord and hiWord: makeWParam(104, 1) is 0x00010068. The high word is widened
// before the shift, because shifting it as an int would overflow from 0x8000 on.
[[nodiscard]] constexpr std::uintptr_t makeWParam(std::uint16_t low, std::uint16_t high) {
  return static_cast<std::uintptr_t>(low) | (static_cast<std::uintptr_t>(high) << 16);
}

}  // namespace lundrove::platform
