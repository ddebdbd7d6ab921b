#pragma once
// The vertex_format_* built-ins of scripts.

void VertexFormat_RegisterBuiltins();
