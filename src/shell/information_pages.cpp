/*
 * Holds the wording of the explanation and help screens as fixed tables of rows and hands out each
 * page as a view. The screens print a page from row 1 of a cleared screen and then put a prompt on
 * row 24, so a page has at most 23 rows to itself. Line breaks are set by hand in the tables, and
 * nothing here wraps a long row. The tables last as long as the program, so a returned view stays
 * valid.
 */
#include "shell/information_pages.h"

#include <array>

namespace zolt {
namespace {

// The longest page: its text ends on row 22 and leaves row 23 empty above the prompt. The length
// in the type must follow the rows. One row too many does not compile, while one too few compiles
// and leaves an empty row at the end.
constexpr std::array<std::string_view, 22> explanation_1{
    "Everything that can vibrate has frequencies at which it vibrates most readily,",
    "its natural frequencies. A push that comes at one of them, again and again,",
    "adds to the motion every time, so that small pushes can build a large swing.",
    "This is resonance, and it is the idea on which this program rests.",
    "",
    "Acoustics gives a familiar example. Strike one tuning fork and hold it near a",
    "second fork of the same pitch: the second begins to sound by itself, moved",
    "only by the air between them. A fork of another pitch stays silent.",
    "",
    "Over the last hundred years a number of experimenters have suggested that",
    "living things might answer to sound in a similar way: that cells, or the small",
    "organisms that live in and on us, could have frequencies they are sensitive to.",
    "",
    "The idea is easy to state and hard to test. The body is soft and damped, not a",
    "ringing fork, and the energy that headphones or a speaker deliver is small.",
    "Claims made for particular frequencies have seldom been checked with the care",
    "a medical treatment needs, and many did not hold up when they were.",
    "",
    "This program lets you explore the idea for yourself. It plays square-wave",
    "tones of the frequencies you choose, exactly and for as long as you ask, so",
    "that you can listen, keep notes and draw your own conclusions. It does not",
    "treat, cure or prevent anything.",
};

// Keep the comma after each row: two literals without one between them join into a single overlong
// row, and the array still compiles with an empty row at its end.
constexpr std::array<std::string_view, 17> explanation_2{
    "What follows are observations that people who listen to such tones have",
    "reported. They are anecdotes, not the results of controlled studies.",
    "",
    "Many find low tones, below about 200 cps, restful to sit with, and high tones",
    "tiring after a few minutes. Most prefer short sessions of five to fifteen",
    "minutes to long ones. Several say that a frequency which seems pleasant one",
    "day is unremarkable the next, so they keep a log of the sets they play, the",
    "minutes and how they felt, and compare over weeks rather than judging from",
    "a single session.",
    "",
    "Others notice nothing at all. That is a common and honest result, and worth",
    "writing down as carefully as any other.",
    "",
    "All of the material in this program is presented as experimental. It is not",
    "medical advice and no substitute for a doctor. If you have a health problem,",
    "see a qualified professional, and do not stop or change a treatment because",
    "of anything you hear here.",
};

// The / key named here for ending a run also works at the page break below this page, where it
// leads to the main menu.
constexpr std::array<std::string_view, 20> help_1{
    "Zolt plays its tones through the computer's sound card, on the system's",
    "default sound device. You need headphones or speakers connected to it and",
    "nothing else; the program has no settings of its own.",
    "",
    "A square wave is loud: at the same volume setting it sounds much louder than",
    "music or speech. Turn the system volume low before the first run and raise",
    "it slowly while a tone plays. If a tone is uncomfortable, lower the volume",
    "at once and touch / to end the run.",
    "",
    "What you hear depends on the frequency as much as on your equipment. Below",
    "about 60 cps small speakers give little more than a buzz of overtones;",
    "headphones or larger speakers carry these tones better. From a few hundred",
    "to a few thousand cps the ear is most sensitive, and tones there seem the",
    "loudest. Above about 12000 cps many adults hear less and less, and above",
    "16000 cps most hear nothing, although the tone is still playing. A slow",
    "sweep over a range is a good way to find where your own hearing fades.",
    "",
    "Each pitch is made by counting the cycles of the computer's timer, so a tone",
    "can differ from the frequency typed: by a fraction of a cycle at low",
    "frequencies, growing to a few hundred cps near the top of the range.",
};

// The empty first row moves the text down to row 2. The octaves double from 55, and eight
// doublings give 14080. The text leans on things kept elsewhere, which must change together with
// it: the address on the second row of the main menu, the .ZLT ending and the set names OCTAVES
// and SCALE.
constexpr std::array<std::string_view, 17> help_2{
    "",
    "Through headphones keep the volume lower than through speakers. Speakers fill",
    "the room, and larger ones carry the low tones better than small ones.",
    "",
    "To try your equipment, the octaves of 440: 55, 110, 220, 440, 880, 1760,",
    "3520, 7040 and 14080 cps. They are the set OCTAVES.",
    "",
    "The scale from middle C: 261.63, 293.66, 329.63, 349.23, 392, 440, 493.88 and",
    "523.25 cps. The whole octave, sharps included, is the set SCALE.",
    "",
    "Sets are files ending in .ZLT, like the examples; a text editor can make them.",
    "",
    "We would like to hear how you use the program, what you noticed and what",
    "would make it better. Please write to the address on the second line of the",
    "main menu; reports of mistakes in these pages are welcome too. Thank you for",
    "trying Zolt.",
    "",
};

}  // namespace

// The span carries the array's length, so the caller's row count follows when the table grows or
// shrinks. The caller prints the last row apart from the others, so this page must keep at least
// one row.
PageRows explanation_page_1() {
  return explanation_1;
}
PageRows explanation_page_2() {
  return explanation_2;
}
// Pages of different lengths come back as the same type, which lets one printing loop serve them
// all.
PageRows help_page_1() {
  return help_1;
}
PageRows help_page_2() {
  return help_2;
}

}  // namespace zolt
