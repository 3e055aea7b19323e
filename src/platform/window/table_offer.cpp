/*
 * Words the messages shown while an unreadable table waits to be set aside; nothing here touches
 * the file. WindowFrontEnd shows Notice first, Question at the first F9, and Done or Failed once
 * setAside has returned, with Reminder standing in between when the offer is left open.
 */
#include "platform/window/table_offer.h"

namespace ragy {

std::string TableOffer::Notice() const {
  const std::string path = table.string();
  // The problem text goes into both lines as it is, so the Hungarian line carries it untranslated.
  return "The table " + path + " cannot be read (" + problem +
         "): this game's result cannot be kept. F9 sets the file aside and starts from the first table.\n"
         "A t\u00e1bla (" +
         path + ") nem olvashat\u00f3 (" + problem +
         "): a j\u00e1t\u00e9k eredm\u00e9nye nem menthet\u0151. Az F9 f\u00e9lreteszi a f\u00e1jlt, "
         "\u00e9s az els\u0151 t\u00e1bl\u00e1val kezd.";
}

std::string TableOffer::Reminder() {
  return "The table cannot be read: F9 sets it aside and starts from the first table.\n"
         "A t\u00e1bla nem olvashat\u00f3: az F9 f\u00e9lreteszi, \u00e9s az els\u0151 t\u00e1bl\u00e1val "
         "kezd.";
}

std::string TableOffer::Question() const {
  const std::string path = table.string();
  return "Press F9 again to rename " + path + " beside it and start from the first table.\n" +
         "Nyomd meg m\u00e9g egyszer az F9-et: a " + path +
         " \u00e1tnevezve mellette marad, \u00e9s az els\u0151 t\u00e1bla l\u00e9p a hely\u00e9re.";
}

// Static, because AnswerOffer has already moved the offer out and reset it when the outcome is
// told. An empty path means no file was renamed, so that message names none.
std::string TableOffer::Done(const std::filesystem::path& aside) {
  if (aside.empty()) {
    return "Nothing was set aside: the table can be read now, or the first table took its place.\n"
           "Semmi sincs f\u00e9lret\u00e9ve: a t\u00e1bla most olvashat\u00f3, vagy az els\u0151 "
           "t\u00e1bla l\u00e9pett a hely\u00e9re.";
  }
  const std::string path = aside.string();
  return "The damaged table was set aside as " + path + "; this game's result goes in the first table.\n" +
         "A s\u00e9r\u00fclt t\u00e1bla f\u00e9lret\u00e9ve: " + path +
         "; a j\u00e1t\u00e9k eredm\u00e9nye az els\u0151 t\u00e1bl\u00e1ba ker\u00fcl.";
}

std::string TableOffer::Failed(const std::string& error) {
  return "The table was not set aside: " + error + "\nA t\u00e1bla nincs f\u00e9lret\u00e9ve: " + error;
}

// English alone and without a closing newline, unlike the two-line notices for the window.
std::string TableOffer::ErrorLine() const {
  return "the table " + table.string() + " cannot be read (" + problem +
         "): this game's result cannot be kept; F9 in the window sets the file aside and starts from the "
         "first table";
}

}  // namespace ragy
