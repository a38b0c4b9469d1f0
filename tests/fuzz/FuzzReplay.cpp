// Runs a fuzz target's entry point over files and folders of inputs, without libFuzzer:
// for replaying a corpus or a finding in an ordinary build, under Valgrind or the sanitizers.
//
//   replay_Options tests/fuzz/seeds/Options crash-1234

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace
{
bool RunFile(const std::filesystem::path& file)
{
	std::ifstream in(file, std::ios::binary);
	if(!in)
		return false;
	const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
	return true;
}
} // namespace

int main(int argc, char** argv)
{
	int inputs = 0;
	for(int i = 1; i < argc; ++i)
	{
		const std::filesystem::path arg = argv[i];
		std::error_code ec;
		if(std::filesystem::is_directory(arg, ec))
		{
			for(const auto& e : std::filesystem::recursive_directory_iterator(arg, ec))
				inputs += e.is_regular_file() && RunFile(e.path());
		}
		else if(!RunFile(arg))
		{
			std::fprintf(stderr, "replay: cannot read %s\n", argv[i]);
			return 2;
		}
		else
			++inputs;
	}
	std::printf("replayed %d inputs\n", inputs);
	return inputs > 0 ? 0 : 2;
}
