#pragma once

// Registers the rows of every collaboration family with the engine's two factories, once per process,
// before the first notification is filed. Any thread; later calls do nothing.
void registerCollaborationNotifications();
