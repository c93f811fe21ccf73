/*
 * Builds the about tab from one static text holding the fixed credits block. The page keeps no
 * pointer to the text once it is added as a child.
 */
#include <driver/panel/about_page.h>
#include <driver/panel/panel_texts.h>
#include <driver/toolkit/static_text.h>

namespace {

// Lines are separated by a lone carriage return; empty lines set off the sections.
constexpr const char* kCredits = "The \"ferrowave\" - ASIO Driver\r"
                                 "\r"
                                 "Engineers\r"
                                 "Mara Lindqvist\r"
                                 "Tobias Renner\r"
                                 "\r"
                                 "Special thanks\r"
                                 "Ines Varga\r"
                                 "Jonas Okafor\r"
                                 "Lea Brandt\r"
                                 "Piet Haverkamp\r"
                                 "Sofia Marchetti\r"
                                 "Daniel Kowal\r"
                                 "\r"
                                 "2000-2003 ferrowave audio systems";

} // namespace

AboutPage::AboutPage(KxTabCtrl* tabs) : PanelPage(kTextAboutTab, tabs) {
  // Created with text id 0 and given its text directly through setText.
  auto* credits = new KxStaticText(0, KxRect(12, 76, 402, 178));
  credits->setText(KxString(kCredits));
  addChild(credits);
}
