#include "editor/project/CaptionStyle.h"

namespace kvr::project {

const char* CaptionWindowToken(CaptionWindow window) {
    switch (window) {
        case CaptionWindow::Word:
            return "word";
        case CaptionWindow::Run:
            return "run";
        default:
            return "line";
    }
}

const char* CaptionTextCaseToken(CaptionTextCase textCase) {
    switch (textCase) {
        case CaptionTextCase::Uppercase:
            return "uppercase";
        case CaptionTextCase::TitleCase:
            return "titleCase";
        case CaptionTextCase::Lowercase:
            return "lowercase";
        default:
            return "asWritten";
    }
}

}  // namespace kvr::project
