#pragma once

#include <csignal>

#include <sys/resource.h>

// While it lives, no file of this process may grow past `bytes`: a write
// beyond fails as on a full disk, for every user, root included (the limit is
// the process's own, not a permission).
class LimiteTamanhoArquivo final
{
public:
    explicit LimiteTamanhoArquivo(rlim_t bytes)
    {
        m_sinal = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
        m_ativo = getrlimit(RLIMIT_FSIZE, &m_antes) == 0;
        rlimit limite = m_antes;
        limite.rlim_cur = bytes;
        m_ativo = m_ativo && setrlimit(RLIMIT_FSIZE, &limite) == 0;
    }
    ~LimiteTamanhoArquivo()
    {
        if (m_ativo)
            setrlimit(RLIMIT_FSIZE, &m_antes);
        std::signal(SIGXFSZ, m_sinal);
    }
    LimiteTamanhoArquivo(const LimiteTamanhoArquivo &) = delete;
    LimiteTamanhoArquivo &operator=(const LimiteTamanhoArquivo &) = delete;

    // False when the limit could not be set; the test then proves nothing.
    bool ativo() const { return m_ativo; }

private:
    rlimit m_antes {};
    void (*m_sinal)(int) = nullptr;
    bool m_ativo = false;
};
