// Help: the help program KrHelp when it is on the path (started without arguments, not waited
// for), else the Sampex section of the README in the desktop's viewer.
#pragma once

#include <QString>

enum class HelpShown { KrHelp, Readme, Nothing };

// strReadme: the README file whose dialog section is opened when there is no KrHelp.
HelpShown ShowSampexHelp(const QString& strReadme);
