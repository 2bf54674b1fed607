#pragma once
// File permissions that hold for the test, root included.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// Lets the file permissions apply to this process for its lifetime, also when
// it runs as root (whose right to override them is set aside meanwhile).
class FileRightsApply
{
public:
    FileRightsApply()
    {
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~FileRightsApply()
    {
        if (m_lowered)
            syscall(SYS_capset, &m_header, m_saved);
    }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};
