#pragma once

// What the notifications manager asks of the panel's processor when a notification's state or pin changes:
// the badge and read-state operations that live with the processor's flags. The manager calls these only
// after it has released its lock, on whichever thread filed or acted; an implementation takes the locks it
// needs (the manager's lock comes after the processor's mapLock and before its pinLock).

#include <memory>

class NotificationBase;

class NotificationStateListener {
  public:
    virtual ~NotificationStateListener() = default;

    // A NEW notification of origin SERVER was filed: the first one after sign-in turns the badge on.
    virtual void serverNotificationFiled() = 0;
    // The user opened the notification (panel click: false; tray click: true, also tells the UI).
    virtual void markNotificationAsRead(const std::shared_ptr<NotificationBase>& notification,
                                        bool updateUIAndBadge) = 0;
};
