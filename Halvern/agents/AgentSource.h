#pragma once

// The coding agents the island knows.
enum class AgentSource { claude, codex, antigravity };
