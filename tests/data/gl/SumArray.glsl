// Sums an array of uints: every invocation adds its element to the total.
layout(local_size_x = threads_per_group_x, local_size_y = 1, local_size_z = 1) in;

layout(std430, binding = 0) readonly buffer Input
{
    uint values[];
} inputs;

layout(std430, binding = 1) buffer Output
{
    uint total;
} outputs;

uniform uint max_InvocationIndex;

void main()
{
    uint i = gl_GlobalInvocationID.x;
    if (i < max_InvocationIndex)
        atomicAdd(outputs.total, inputs.values[i]);
}
