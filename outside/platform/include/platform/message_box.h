// Message boxes. Console programs get one line "title: text" on standard error and go on as after
// OK; a dialog program installs a handler that shows a real box.
#pragma once

#include <string_view>

namespace plat {

enum class BoxIcon { None, Information, Warning, Error };

using MessageBoxHandler = void (*)(std::string_view svTitle, std::string_view svText, BoxIcon icon);

void MessageBox(std::string_view svTitle, std::string_view svText, BoxIcon icon);

// Installs a handler for every later MessageBox call; null restores the console form.
// Returns the handler that was installed before.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace plat
