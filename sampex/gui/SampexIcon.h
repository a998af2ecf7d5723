// The program's icon: a sampled curve on a grid, drawn rather than shipped as a file.
#pragma once

#include <QIcon>

QIcon SampexIcon();
