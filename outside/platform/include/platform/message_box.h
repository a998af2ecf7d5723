// Message boxes. Console programs get one line "title: text" on standard error and go on as after
// OK; a dialog program installs a handler that shows a real box. The console line is written
// with one write: line feeds inside the text stay, trailing ones are replaced by exactly one, and
// an empty title leaves the text alone. errno is kept.
#pragma once

#include <string_view>

namespace plat {

enum class BoxIcon { None, Information, Warning, Error };

using MessageBoxHandler = void (*)(std::string_view svTitle, std::string_view svText, BoxIcon icon);

void MessageBox(std::string_view svTitle, std::string_view svText, BoxIcon icon);

// Installs a handler for every later MessageBox call (atomically, from any thread); null
// restores the console form. Returns the handler that was installed before (null: the console).
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace plat
