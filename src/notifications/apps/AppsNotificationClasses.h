#pragma once

// The rows of this family library in the engine's class tables. Called once, by the library's top level,
// before the first notification arrives; the server-defined notification's row is the timeline's first.

void registerAppsNotificationClasses();
