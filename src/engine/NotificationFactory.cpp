#include "engine/NotificationFactory.h"

#include "engine/NotificationBase.h"

void NotificationFactory::registerClass(std::wstring type, std::optional<std::wstring> subType, Create create) {
    std::lock_guard guard(lock_);
    rows_.push_back({std::move(type), std::move(subType), std::move(create)});
}

const NotificationFactory::Row* NotificationFactory::find(const std::wstring& type, const std::wstring& subType) const {
    for (const Row& row : rows_) {
        if (row.type == type && (!row.subType || *row.subType == subType))
            return &row;
    }
    return nullptr;
}

std::shared_ptr<NotificationBase> NotificationFactory::create(const std::wstring& type,
                                                              const std::wstring& subType) const {
    Create create;
    {
        std::lock_guard guard(lock_);
        const Row* row = find(type, subType);
        if (row == nullptr)
            return nullptr;
        create = row->create;
    }
    return create ? create() : nullptr;
}

bool NotificationFactory::knows(const std::wstring& type, const std::wstring& subType) const {
    std::lock_guard guard(lock_);
    return find(type, subType) != nullptr;
}

NotificationFactory& timelineNotificationFactory() {
    static NotificationFactory factory;
    return factory;
}

NotificationFactory& updatesNotificationFactory() {
    static NotificationFactory factory;
    return factory;
}
