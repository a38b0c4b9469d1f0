#pragma once
// A handler that records what the platform code asks of it, for tests of the shell alone.

#include <string>
#include <vector>

#include "options/OptionB.h"
#include "platform/Handler.h"

// It offers the machine's three sources and no mix, so it selects the sound chip for the
// time it lives (the program's default is the mix, a fourth source).
struct eFakeHandler : public xPlatform::eHandler
{
	eFakeHandler() { SelectSound("ay"); }
	~eFakeHandler() { SelectSound(selected_before.c_str()); }

	struct eKey
	{
		char key;
		dword flags;
		bool operator==(const eKey&) const = default;
	};
	void OnInit() override {}
	void OnDone() override {}
	void OnLoop() override {}
	const char* Caption() const override { return "test"; }
	void OnKey(char key, dword flags) override { keys.push_back({key, flags}); }
	void OnMouse(int, byte, byte) override {}
	bool OpenFile(const char*, const void*, size_t) override { return false; }
	bool StoreFile(const char*) override { return false; }
	bool OpenState(const char*) override { return false; }
	bool StoreState(const char*) override { return false; }
	bool CanOpenFile(const char*) override { return false; }
	int DoAction(int action) override
	{
		actions.push_back(action);
		return 0;
	}
	const byte* ScreenData() const override { return screen.empty() ? nullptr : screen.data(); }
	const dword* UiScreenData() const override { return menu ? ui : nullptr; }
	void Pause(bool on) override { pauses.push_back(on); }
	int SoundSourceCount() const override { return fast_tape ? 0 : 3; }
	const void* AudioData(int source) const override { return sources[source].data(); }
	dword AudioDataReady(int source) const override { return dword(sources[source].size() * 4); }
	void AudioDataUse(int source, dword size) override
	{
		used.push_back({source, size});
		sources[source].clear();
	}
	bool FastTapeActive() const override { return fast_tape; }

	std::vector<byte> screen;
	bool menu = false;
	bool fast_tape = false;
	dword ui[1] = {};
	std::vector<eKey> keys;
	std::vector<int> actions;
	std::vector<bool> pauses;
	std::vector<dword> sources[3];
	std::vector<std::pair<int, dword>> used;

private:
	void SelectSound(const char* value)
	{
		xOptions::eOptionB* sound = xOptions::eOptionB::Find("sound");
		if(!sound)
			return;
		if(selected_before.empty() && sound->Value())
			selected_before = sound->Value();
		sound->Value(value);
	}
	std::string selected_before;
};
