#pragma once
// Registers the interface root, rich text, tooltip and small widget components for templates.
void RegisterInterfaceComponents();
