/*
 * Creates images in a resource table and reads them back; closing an image through the resources
 * commands removes it. The local run fixes the module to "image".
 */
#include <gtest/gtest.h>

#include <string>

#include "shell/modules/core/core_modules.h"
#include "run_command.h"

namespace {

shell::CommandAnswer run(const shell::CommandMap& commands, const std::string& name, const char* args) {
  return modules_test::run(commands, "image", name, args);
}

// Eight RGBA bytes fit a 2×1 image (2 × 1 × 4 = 8). new answers the id, which is wrapped as
// {"rid":id} for the later calls. After close, the same id is no longer found.
TEST(ImageCommands, PixelsInAndOutUntilClosed) {
  shell::ResourceTable resources;
  shell::CommandMap image = shell::image_commands(resources);
  shell::CommandMap closing = shell::resources_commands(resources);
  shell::CommandAnswer made = run(image, "new", R"({"rgba":[1,2,3,4,5,6,7,8],"width":2,"height":1})");
  ASSERT_TRUE(made.ok) << made.payload;
  std::string rid = R"({"rid":)" + made.payload + "}";
  EXPECT_EQ(run(image, "size", rid.c_str()).payload, R"({"width":2,"height":1})");
  EXPECT_EQ(run(image, "rgba", rid.c_str()).payload, "[1,2,3,4,5,6,7,8]");
  EXPECT_TRUE(run(closing, "close", rid.c_str()).ok);
  EXPECT_EQ(run(image, "size", rid.c_str()).payload, "no image with id " + made.payload);
}

// Three bytes cannot fill a 1×1 image, which needs 4. 256 is not a byte, -1 is not unsigned, and a
// string is not a list. from_bytes rejects five bytes that form no image.
TEST(ImageCommands, BadInput) {
  shell::ResourceTable resources;
  shell::CommandMap image = shell::image_commands(resources);
  const std::pair<const char*, const char*> cases[] = {
      {R"({"rgba":[1,2,3],"width":1,"height":1})", "its length is not width × height × 4"},
      {R"({"rgba":[1,2,3,256],"width":1,"height":1})", "expected a list of bytes (0 to 255)"},
      {R"({"rgba":[1,2,3,4],"width":-1,"height":1})", "expected an unsigned 32-bit integer"},
      {R"({"rgba":"abcd","width":1,"height":1})", "expected a list of bytes"},
  };
  for (auto [args, part] : cases) {
    shell::CommandAnswer got = run(image, "new", args);
    EXPECT_FALSE(got.ok) << args;
    EXPECT_NE(got.payload.find(part), std::string::npos) << args << ": " << got.payload;
  }
  shell::CommandAnswer junk = run(image, "from_bytes", R"({"bytes":[1,2,3,4,5]})");
  EXPECT_FALSE(junk.ok);
  EXPECT_TRUE(junk.payload.starts_with("the bytes are not an image")) << junk.payload;
}

}  // namespace
