    df50:	push   %r14
    df52:	push   %r13
    df54:	mov    $0xc8,%r13d
    df5a:	push   %r12
    df5c:	mov    %rdi,%r12
    df5f:	push   %rbp
    df60:	mov    %rsi,%rbp
    df63:	push   %rbx
    df64:	mov    $0x1,%ebx
    df69:	sub    $0x20,%rsp
    df6d:	nopl   (%rax)
    df70:	mov    %r13d,%eax
    df73:	cmp    %bx,%ax
    df76:	jl     e01c <RunShortWorkload(std::function<void (std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&)> const&, std::function<void ()> const&)+0xcc>
    df7c:	cmpq   $0x0,0x10(%rbp)
    df81:	je     e029 <RunShortWorkload(std::function<void (std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&)> const&, std::function<void ()> const&)+0xd9>
    df87:	mov    %rbp,%rdi
    df8a:	call   *0x18(%rbp)
    df8d:	movswl %bx,%esi
    df90:	imul   $0xcccccccd,%esi,%eax
    df96:	add    $0x19999998,%eax
    df9b:	ror    %eax
    df9d:	cmp    $0x19999998,%eax
    dfa2:	jbe    dfe0 <RunShortWorkload(std::function<void (std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&)> const&, std::function<void ()> const&)+0x90>
    dfa4:	mov    $0x7d00,%ecx
    dfa9:	mov    $0x1,%eax
    dfae:	xor    %edx,%edx
    dfb0:	jmp    dfc8 <RunShortWorkload(std::function<void (std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&)> const&, std::function<void ()> const&)+0x78>
    dfb2:	nopw   0x0(%rax,%rax,1)
    dfb8:	add    $0x1,%dx
    dfbc:	jo     6f60 <RunShortWorkload(std::function<void (std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&)> const&, std::function<void ()> const&) [clone .cold]>
    dfc2:	add    $0x1,%ax
    dfc6:	jo     e033 <RunShortWorkload(std::function<void (std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&)> const&, std::function<void ()> const&)+0xe3>
    dfc8:	cmp    %ax,%cx
    dfcb:	jge    dfb8 <RunShortWorkload(std::function<void (std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&)> const&, std::function<void ()> const&)+0x68>
    dfcd:	add    $0x1,%bx
    dfd1:	jno    df70 <RunShortWorkload(std::function<void (std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&)> const&, std::function<void ()> const&)+0x20>
    dfd3:	jmp    6f60 <RunShortWorkload(std::function<void (std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&)> const&, std::function<void ()> const&) [clone .cold]>
    dfd8:	nopl   0x0(%rax,%rax,1)
    dfe0:	mov    %rsp,%r14
    dfe3:	mov    %r14,%rdi
    dfe6:	call   da00 <std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > PassText<short>(short)>
    dfeb:	cmpq   $0x0,0x10(%r12)
    dff1:	je     e02e <RunShortWorkload(std::function<void (std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&)> const&, std::function<void ()> const&)+0xde>
    dff3:	mov    %r14,%rsi
    dff6:	mov    %r12,%rdi
    dff9:	call   *0x18(%r12)
    dffe:	mov    (%rsp),%rdi
    e002:	lea    0x10(%rsp),%rax
    e007:	cmp    %rax,%rdi
    e00a:	je     dfa4 <RunShortWorkload(std::function<void (std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&)> const&, std::function<void ()> const&)+0x54>
    e00c:	mov    0x10(%rsp),%rax
    e011:	lea    0x1(%rax),%rsi
    e015:	call   60e0 <operator delete(void*, unsigned long)@plt>
    e01a:	jmp    dfa4 <RunShortWorkload(std::function<void (std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&)> const&, std::function<void ()> const&)+0x54>
    e01c:	add    $0x20,%rsp
    e020:	pop    %rbx
    e021:	pop    %rbp
    e022:	pop    %r12
    e024:	pop    %r13
    e026:	pop    %r14
    e028:	ret
    e029:	call   6480 <std::__throw_bad_function_call()@plt>
    e02e:	call   6480 <std::__throw_bad_function_call()@plt>
    e033:	jmp    6f60 <RunShortWorkload(std::function<void (std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&)> const&, std::function<void ()> const&) [clone .cold]>
    e038:	mov    %rax,%rbx
    e03b:	jmp    6f65 <RunShortWorkload(std::function<void (std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&)> const&, std::function<void ()> const&) [clone .cold]+0x5>
000000000000e040 <RunVariantWorkload(std::function<void (std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&)> const&, std::function<void ()> const&)>:
0000000000006f60 <RunShortWorkload(std::function<void (std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&)> const&, std::function<void ()> const&) [clone .cold]>:
    6f60:	call   71c1 <RaiseOverflow()>
