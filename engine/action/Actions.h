#pragma once
// Every action at once.

#include "engine/action/Action.h"
#include "engine/action/ActionEase.h"
#include "engine/action/ActionInstants.h"
#include "engine/action/ActionIntervals.h"
#include "engine/action/ActionManager.h"
#include "engine/action/Animation.h"
