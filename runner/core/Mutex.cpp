#include "runner/core/Mutex.h"

#include <mutex>

struct CMutexSection {
    std::recursive_mutex lock;
};

CMutex::CMutex(const char* name) { Init(name); }

CMutex::~CMutex() { delete m_section; }

void CMutex::Init(const char* /*name*/)
{
    if (m_section == nullptr) m_section = new CMutexSection;
}

bool CMutex::Lock()
{
    m_section->lock.lock();
    return true;
}

void CMutex::Unlock() { m_section->lock.unlock(); }
