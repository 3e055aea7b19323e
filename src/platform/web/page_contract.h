#pragma once

// The program's calls into the page's scripts, defined in page_contract.js, which also lists
// what the page must define and what the program gives it.

#include <cstdint>

extern "C" {

// Shows a picture: `width` x `height` palette indices, and `colours` colours as 0xRRGGBB: those
// of the EGA palette, then as many of the contrast palette, of which the page shows one. Only
// its `areaWidth` x `areaHeight` pixels at (`areaX`, `areaY`) differ from the picture shown
// before (all of them for the first, none when the area is empty).
void ragy_show_picture(const std::uint8_t* indices, int width, int height, const std::uint32_t* palette,
                       int colours, int areaX, int areaY, int areaWidth, int areaHeight);
// The board (0: none yet) and the switchings, for the status line.
void ragy_show_status(int board, int moves);
// What the screen says, its rows in UTF-8 one a line, for the page's words; `board` tells the
// board's screen (its panels beside the field) from the others. `english`: the English of the
// game's texts on it, one a line, each with a tab and the screen's own words (EnglishPairs).
void ragy_show_screen(const char* lines, int graphics, int board, const char* english);
// The lamps ('1' lit, '0' dark, row by row; empty while the field shows none), the cursor's
// cell and the board's figures, with what the poll waits for (Awaiting's value), for the
// page's grid of lamps and its announcements.
void ragy_show_board(const char* lamps, int column, int row, int lit, int target, int board, int moves,
                     int awaiting);

// The kinds of press that ragy_peek_press gives.
enum RagyPressKind {
  kRagyNoPress = 0,
  kRagyKeyPress = 1,
  kRagyPicturePress = 2,
  kRagyYesPress = 3,
  kRagyNoAnswerPress = 4,
  kRagyPadPress = 5
};
// Reads the oldest press without taking it: a key press's code and key (UTF-8, cut to fit), a
// press on the picture at (x, y) in the picture's pixels, or a gamepad as it stands: its left
// stick (x, y) in thousandths, its buttons as the bits of PadButton, at `millis` on the page's
// clock.
int ragy_peek_press(char* code, int codeSize, char* key, int keySize, int* x, int* y, int* buttons,
                    int* millis);
void ragy_drop_press();
// Shows the I and N buttons, and the name field with the focus (a phone's keyboard comes up).
void ragy_show_awaiting(int answers, int line);
// The notice's number on the page; ragy_shown_notice gives the number of the one shown (0: none).
int ragy_show_notice(const char* text);
int ragy_shown_notice();
void ragy_hide_notice(int number);

// Sleeps (Asyncify) until the page has a press: at once when one already waits.
void ragy_wait_for_press();
// Sleeps until the stored files have arrived (at once when they are there).
void ragy_wait_for_drive();
// While the drive's lock is held elsewhere: shows `notice` (a line in English, then the same in
// Hungarian) for as long as the wait lasts, when no other notice stands, with the page's Kilép
// button, and sleeps until a press comes or `millis` have passed.
void ragy_wait_outside(const char* notice, int millis);
// The wait has ended: its notice and the button go, and `afterwards` (empty: nothing) stays shown.
void ragy_end_wait_outside(const char* afterwards);
// The drive's folder in the stored files, cut to `size` bytes with its terminating zero.
void ragy_drive_root(char* to, int size);
// The drive's lock across the page's tabs, taken on the stored drive read again: 0, or -1 when
// it was only tried (`tryOnly`) and another tab holds it. May sleep until the lock is free.
int ragy_drive_lock(int tryOnly);
// Stores the drive, then lets its lock go.
void ragy_drive_unlock();
// Sleeps until the drive as last let go is stored in the browser: 0, or -1 when that failed.
int ragy_wait_for_save();
// Which tab keeps the journal of an unfinished game, once the stored files have arrived: 1 this
// one, 0 another, -1 none (the browser keeps nothing for the page, or cannot tell its tabs apart).
int ragy_journal_owner();
// The page's files at absolute paths in UTF-8. What is at `path`: 0 nothing, 1 a file, 2 a folder.
int ragy_drive_kind(const char* path);
// Up to `size` bytes of a file from `offset` into `buffer`; the count, 0 at its end.
int ragy_drive_read(const char* path, double offset, char* buffer, int size);
// A new file, or new bytes in place of a file's, in one step: 0, or -1 when it cannot be.
int ragy_drive_write(const char* path, const char* bytes, int size);
// Makes a folder in its existing parent: 0, or -1 when it cannot be.
int ragy_drive_make_folder(const char* path);
// The names of what a folder holds, one after the other with '/' between them, cut to `size`
// bytes with a terminating zero: the length of the whole, or -1 for what is not a folder.
int ragy_drive_names(const char* path, char* to, int size);
// Removes a file: 0, or -1 when it cannot be.
int ragy_drive_remove(const char* path);

// The browser's local time of day in hundredths of a second since midnight.
int ragy_local_time_of_day();
// The program has ended with `status`.
void ragy_program_ended(int status);

}  // extern "C"
