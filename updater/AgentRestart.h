#pragma once

// The agent ends itself for an update. When the updater installs nothing (the setup program
// was refused, could not be downloaded or started, or the member cancelled), the agent runs
// again: the one in the installation folder, with "/NoUpdateCheck", so that it does not hand
// over to the updater once more. Nothing is started while an agent runs (its single-instance
// mutex is held), as a second start would only make it open the home page. One INFO line
// says so, or a WARNING line when the agent cannot be started.
void StartAgentAgain();
