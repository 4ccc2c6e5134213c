// The form layer in one include, for window units and the program entry.
#pragma once

#include "forms/Application.h"
#include "forms/Bevel.h"
#include "forms/Binder.h"
#include "forms/BitBtn.h"
#include "forms/CoolForm.h"
#include "forms/ErrorDisplay.h"
#include "forms/Form.h"
#include "forms/Label.h"
#include "forms/Layout.h"
#include "forms/Resources.h"
#include "forms/Timer.h"
